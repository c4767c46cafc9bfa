/*
 * Keeps options as texts and holds one injected fault, which the matching entry point consumes.
 */
#include "outside/orvixio/sdk_option_store.h"

std::string SdkOptionStore::Get(const std::string& key) const {
  const auto it = options_.find(key);
  return it == options_.end() ? std::string() : it->second;
}

const char* SdkOptionStore::Hand(const std::string& value) {
  handed_ = value;
  return handed_.c_str();
}

void SdkOptionStore::FailNext(int ordinal, const std::string& lastError) {
  failOrdinal_ = ordinal;
  failText_ = lastError;
}

bool SdkOptionStore::Fails(int ordinal) {
  // Ordinal 0 means no fault is armed; another entry point's call leaves an armed fault waiting.
  if (failOrdinal_ == 0 || failOrdinal_ != ordinal) return false;
  failOrdinal_ = 0;
  options_["LastError"] = failText_;
  return true;
}
