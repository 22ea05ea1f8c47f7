#include "platform/launcher/run_on_host.h"
#include "viewer/viewer.h"

int main(int argc, char **argv) {
    return runOnHost(argc, argv, runViewer, "viewer");
}
