/*
 * Describes the viewer to the host launcher, whose result becomes the exit code of the process.
 */
#include "platform/launcher/run_on_host.h"
#include "viewer/viewer.h"

int main(int argc, char **argv) {
    HostProgram viewer;
    viewer.run = runViewer;
    viewer.name = "viewer";
    viewer.title = "Kaleidoscope Viewer";
    viewer.appId = "org.kaleidoscopepatterns.viewer";
    viewer.help = viewerHelp;
    return runOnHost(argc, argv, viewer);
}
