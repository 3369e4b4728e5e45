/* What the library says it is, in the one place that both the descriptor
 * (GetPluginInfo) and the Windows version resource take it from. Only
 * #defines, so that the resource compiler can read it too. */
#ifndef ORVIK_PLUGIN_PLUGIN_IDENTITY_H_
#define ORVIK_PLUGIN_PLUGIN_IDENTITY_H_

#define ORVIK_PLUGIN_NAME "Orvik Engine"
#define ORVIK_VENDOR_NAME "BRANSOL"
#define ORVIK_FILE_NAME "OrvikEngine.dll"
#define ORVIK_DESCRIPTION "Orvik Engine formula functions for intraday bar series"

/* The one place of the version: the descriptor's version is
 * major * 10000 + minor * 100 + patch, the version resource shows
 * major.minor.patch.0 (the text must say the same; CMake checks it), and
 * the build and the runner's --version read these lines. */
#define ORVIK_VERSION_MAJOR 1
#define ORVIK_VERSION_MINOR 0
#define ORVIK_VERSION_PATCH 0
#define ORVIK_VERSION_TEXT "1.0.0.0"

#endif /* ORVIK_PLUGIN_PLUGIN_IDENTITY_H_ */
