// The luminance meters' open, close and edge measurement.
#include "colorimeter/chroma_open.h"
#include "colorimeter/transport.h"
#include "colorimeter/vxs_codes.h"
#include "colorimeter/vxsense.h"

int GammaOpenSerial_M(CaldataBlock* block, int16_t port, char* version, void* reserved) {
  // GammaOpenDevice_M receives only a number, so the kind of connection must already be in the
  // header when it is called.
  block->header.connection = kVxsSerial;
  return GammaOpenDevice_M(block, port, version, reserved);
}

int GammaOpenUSB_M(CaldataBlock* block, char* version, void* reserved, int scan) {
  return VxsOpenUsbByScan(block, scan != 0, GammaOpenDevice_M, version, reserved);
}

int GammaOpenDevice_M(CaldataBlock* block, int16_t number, char* version, void*) {
  int result = VxsOpenTransport(block, number);
  if (result != kVxsOk) return result;
  // The flag is set before the version query. A failure after this point returns with the block
  // still marked open, and nothing here closes the transport, so the caller must still call
  // GammaClose_M.
  block->header.isOpen = 1;
  result = ChromaGetVersionString_M(block, version);
  if (result != kVxsOk) return result;
  return ChromaDetermineCalibratorType_M(block, version);
}

int GammaInitialize_M(CaldataBlock*) { return kVxsOk; }

int GammaClose_M(CaldataBlock* block) { return VxsCloseTransport(block); }

int GammaMeasureEdge_M(CaldataBlock* block, uint32_t* count, uint8_t edges) {
  return ChromaMeasureLumEdge_M(block, count, edges);
}
