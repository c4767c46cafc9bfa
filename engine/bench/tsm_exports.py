"""The engine library's exports as the benchmarks call them through ctypes:
the library with the argument types of the calls that make a profile, rows
of values as one flat array of doubles, and the profile's last steps."""
import ctypes
import sys


def load(library):
    tsm = ctypes.CDLL(library)
    tsm.TSMInit.restype = ctypes.c_void_p
    tsm.TSMInit.argtypes = [ctypes.c_int16]
    for name in ("TSMSetReferenceData", "TSMSetMeasurementData"):
        getattr(tsm, name).argtypes = [ctypes.c_void_p, ctypes.c_uint32, ctypes.c_int32,
                                       ctypes.POINTER(ctypes.c_double)]
    tsm.TSMSetOption.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_char_p]
    tsm.TSMSetPredefinedSeparation.argtypes = [ctypes.c_void_p, ctypes.c_int16]
    tsm.TSMSetProfileSize.argtypes = [ctypes.c_void_p, ctypes.c_int16]
    tsm.TSMCalcProfile.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_void_p, ctypes.c_void_p]
    tsm.TSMExportProfile.argtypes = [ctypes.c_void_p, ctypes.c_char_p]
    tsm.TSMExit.argtypes = [ctypes.c_void_p]
    tsm.TSMMcSetColorSpace.argtypes = [ctypes.c_void_p, ctypes.c_int16]
    tsm.TSMMcGetTotalInkLimit.argtypes = [ctypes.c_void_p, ctypes.POINTER(ctypes.c_double)]
    tsm.TSMGetGopPointer.argtypes = [ctypes.c_void_p, ctypes.POINTER(ctypes.c_void_p), ctypes.c_void_p]
    tsm.TSMSetGopPointer.argtypes = [ctypes.c_void_p, ctypes.c_void_p, ctypes.c_int32]
    return tsm


def doubles(rows):
    """Rows of equal length as one C array of doubles, row after row."""
    return (ctypes.c_double * (len(rows) * len(rows[0])))(*[v for r in rows for v in r])


def calculate_and_export(tsm, handle, description, output, status):
    """Calculates the profile, exports it to output and closes the handle;
    exits with all the statuses (status: those of the steps before) when
    any step failed."""
    status = status + [tsm.TSMCalcProfile(handle, description, None, None),
                       tsm.TSMExportProfile(handle, output.encode())]
    tsm.TSMExit(handle)
    if any(status):
        sys.exit("engine statuses %s" % status)
