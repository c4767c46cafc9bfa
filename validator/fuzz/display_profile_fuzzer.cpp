// A display profile's file on any bytes: the check reads it without
// failing, and a profile it finds fit for a validation gives the Lab
// colours a run asks of it.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include "metrics/utilities/exceptions.h"
#include "validator/profile_fitness.h"
#include "validator/rgb_to_lab_converter.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string path = "/tmp/display_profile_fuzzer." + std::to_string(getpid()) + ".icc";
  std::ofstream(path, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data),
                                                                std::streamsize(size));
  const ProfileFitness fitness = ReadDisplayProfile(path);
  if (fitness == ProfileFitness::Display) {
    try {
      RGB2LabConverter converter{Norvane::Utilities::FileSystem::File(path)};
      for (const std::uint8_t v : {0, 128, 255}) converter.Convert(RGBTriple{v, std::uint8_t(255 - v), v});
    } catch (const Norvane::Utilities::Exceptions::RuntimeException&) {
      std::abort();
    }
  }
  return 0;
}
