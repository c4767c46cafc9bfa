"""lcms2 through ctypes, for the checks and benchmarks that judge profiles
with it: the library with the result and argument types of every call they
make, declared here once.  A script finds this module by putting this folder
on its path."""
import ctypes

_P = ctypes.c_void_p
_U32 = ctypes.c_uint32
_D = ctypes.c_double

# name: (result type, argument types)
_SIGNATURES = {
    "cmsOpenProfileFromFile": (_P, [ctypes.c_char_p, ctypes.c_char_p]),
    "cmsSaveProfileToFile": (ctypes.c_int, [_P, ctypes.c_char_p]),
    "cmsCloseProfile": (ctypes.c_int, [_P]),
    "cmsCreateLab4Profile": (_P, [_P]),
    "cmsCreateXYZProfile": (_P, []),
    "cmsCreate_sRGBProfile": (_P, []),
    "cmsCreateRGBProfile": (_P, [_P, _P, _P]),
    "cmsBuildGamma": (_P, [_P, _D]),
    "cmsEvalToneCurve16": (ctypes.c_uint16, [_P, ctypes.c_uint16]),
    "cmsGetDeviceClass": (_U32, [_P]),
    "cmsGetColorSpace": (_U32, [_P]),
    "cmsGetPCS": (_U32, [_P]),
    "cmsReadTag": (_P, [_P, _U32]),
    "cmsCreateTransform": (_P, [_P, _U32, _P, _U32, _U32, _U32]),
    "cmsDoTransform": (None, [_P, _P, _P, _U32]),
    "cmsDeleteTransform": (None, [_P]),
    "cmsNamedColorCount": (_U32, [_P]),
    "cmsNamedColorInfo": (ctypes.c_int, [_P, _U32, ctypes.c_char_p, ctypes.c_char_p, ctypes.c_char_p, _P, _P]),
    "cmsD50_XYZ": (_P, []),
    "cmsXYZ2Lab": (None, [_P, _P, _P]),
    "cmsLabEncoded2FloatV2": (None, [_P, _P]),
    "cmsAdaptToIlluminant": (ctypes.c_int, [_P, _P, _P, _P]),
    "cmsDeltaE": (_D, [_P, _P]),
    "cmsCIE2000DeltaE": (_D, [_P, _P, _D, _D, _D]),
}


def load():
    """The library with every call above typed."""
    lib = ctypes.CDLL("liblcms2.so.2")
    for name, (result, arguments) in _SIGNATURES.items():
        call = getattr(lib, name)
        call.restype = result
        call.argtypes = arguments
    return lib
