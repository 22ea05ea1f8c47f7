/*
 * Gives the shared settings record its storage, starting at the member defaults.
 */
#include "generator/settings.h"

Settings settings;
