// The exports that hand out the block, its images, the revision text and
// the instruments' byte order.
#include <cstring>

#include "colorimeter/byte_order.h"
#include "colorimeter/vxs_codes.h"
#include "colorimeter/vxsense.h"

// The caller gets the address of the library's own block, not a copy, so writes through it change
// the state that later calls on that block see.
int vxsGetCaldataBlockAddress(CaldataBlock** block) {
  *block = VxsDefaultBlock();
  return kVxsOk;
}

// No size is passed: destination needs room for all 688 bytes.
int ChromaReturnCalHeader_M(CaldataBlock* block, uint8_t* destination) {
  WriteCalHeaderImage(block->header, destination);
  return kVxsOk;
}

int ChromaReturnEEPROMStructure_M(CaldataBlock* block, uint8_t* destination) {
  WriteEepromStructureImage(block->eeprom, destination);
  return kVxsOk;
}

// The buffer must hold 42 bytes: the 41 characters of the present text and the terminating zero.
int vxsGetToolkitRev_M(char* text) {
  strcpy(text, VxsToolkitRevision());
  return kVxsOk;
}

int vxsGetToolkitRev(char* text) { return vxsGetToolkitRev_M(text); }

void VXSConvertToWord(const uint8_t* source, uint16_t* value) { *value = VxsBe16(source); }
void VXSConvertToLong(const uint8_t* source, uint32_t* value) { *value = VxsBe32(source); }
void VXSConvertToFloat(const uint8_t* source, float* value) { *value = VxsBeFloat(source); }
