#pragma once
// The named-value store of the camera and editor wizard data: every value
// that must outlive a page lives under a name, held by an entity that the
// store owns.  Pages look values up by name and type.
#include <map>
#include <memory>
#include <string>
#include <typeinfo>
#include <utility>

class TVxWizardDataEntityBase {
 public:
  virtual ~TVxWizardDataEntityBase() = default;
  virtual void* GetValuePtr() = 0;
  virtual const std::type_info& GetTypeInfo() const = 0;
};

template <typename T>
class TVxWizardDataEntity : public TVxWizardDataEntityBase {
 public:
  explicit TVxWizardDataEntity(T value) : value_(std::move(value)) {}
  void* GetValuePtr() override { return &value_; }
  const std::type_info& GetTypeInfo() const override { return typeid(T); }

 private:
  T value_;
};

class TVxAdvancedWizardData {
 public:
  TVxAdvancedWizardData() = default;
  virtual ~TVxAdvancedWizardData() = default;
  TVxAdvancedWizardData(const TVxAdvancedWizardData&) = delete;
  TVxAdvancedWizardData& operator=(const TVxAdvancedWizardData&) = delete;

  // Stores a copy of the value under the name (a name already present
  // keeps its entry).
  template <typename T>
  void Add(const std::string& name, T value) {
    values_.emplace(name, std::make_unique<TVxWizardDataEntity<T>>(std::move(value)));
  }
  // The address of the value registered under the name; null when none.
  void* GetValue(const std::string& name) const;
  // The value as a T; null when missing or held as another type.
  template <typename T>
  T* Get(const std::string& name) const {
    const auto found = values_.find(name);
    if (found == values_.end() || found->second->GetTypeInfo() != typeid(T)) return nullptr;
    return static_cast<T*>(found->second->GetValuePtr());
  }

 private:
  std::map<std::string, std::unique_ptr<TVxWizardDataEntityBase>> values_;
};
