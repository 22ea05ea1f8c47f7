/*
 * Fills in a HostProgram with the generator's entry function, names and help, then returns the
 * result of runOnHost as the exit code.
 */
#include "generator/generator.h"
#include "platform/launcher/run_on_host.h"

int main(int argc, char **argv) {
    HostProgram generator;
    generator.run = runGenerator;
    generator.name = "generator";
    generator.title = "Kaleidoscope Patterns";
    generator.appId = "org.kaleidoscopepatterns.generator";
    generator.help = generatorHelp;
    generator.screensaver = ScreensaverOptions::taken;
    return runOnHost(argc, argv, generator);
}
