// Entry point of the program. The application shell is not built yet: for now
// the program reports which parts of the system are in place.
#include <cstdio>

int main(int argc, char** argv) {
    (void)argc;
    (void)argv;
    std::printf("Vorn 3.1.8: the engine foundation, data model and render contexts are built; the application window is not "
                "available yet.\n");
    return 0;
}
