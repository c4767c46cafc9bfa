#pragma once
// The option store of the simulated instrument SDKs: every setting and
// every answer is a text under a key.  It also keeps the text last handed
// to a caller (valid until the next query) and an injected fault: the next
// call of a chosen entry point fails with a chosen "LastError" text.
#include <map>
#include <string>

class SdkOptionStore {
 public:
  void Set(const std::string& key, const std::string& value) { options_[key] = value; }
  // The empty text for a key never set.
  std::string Get(const std::string& key) const;
  void Clear() { options_.clear(); }

  // Keeps the text for the caller and returns its characters.
  const char* Hand(const std::string& value);

  // The next call of the entry point `ordinal` fails with this error text.
  void FailNext(int ordinal, const std::string& lastError);
  void ClearFault() { failOrdinal_ = 0; }
  // True (once) for the injected fault of this entry point; its text is
  // then "LastError".
  bool Fails(int ordinal);

 private:
  std::map<std::string, std::string> options_;
  std::string handed_;
  int failOrdinal_ = 0;
  std::string failText_;
};
