#include "generator/generator.h"
#include "platform/launcher/run_on_host.h"

int main(int argc, char **argv) {
    return runOnHost(argc, argv, runGenerator, "generator", ScreensaverOptions::taken);
}
