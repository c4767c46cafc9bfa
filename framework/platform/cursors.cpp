#include "framework/platform/cursors.h"

int QsaCursorResourceOfKind(int kind) {
  switch (kind) {
    case 3: case 12: return 901;
    case 4: case 13: return 904;
    case 5: case 14: return 902;
    case 6: case 15: return 903;
    case 7: return 908;
    case 8: return 905;
    case 9: return 906;
    case 10: return 907;
    case 16: return 909;
    case 17: return 910;
    default: return 0;
  }
}
