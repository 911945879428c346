// A window library of another build: its entry calls a function that this build's program does
// not have. Loaded lazily, the library loads and its entry is found, and the program ends with
// a "symbol lookup error" only when the call is made.
extern "C" int zarmotWindowsOfAnotherBuild(void* launcher, int window);

extern "C" __attribute__((visibility("default"))) int zarmotLauncherWindowsExec(
    void* launcher, int window)
{
    return zarmotWindowsOfAnotherBuild(launcher, window);
}
