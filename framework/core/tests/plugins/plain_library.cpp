// A library without the plug-in entry, for the plug-in loading tests.
extern "C" __declspec(dllexport) int PlainLibraryAnswer() { return 42; }
