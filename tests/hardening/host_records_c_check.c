/* Compiled, never linked: the host header as a C host includes it, alone
 * and in strict C11, with a use of every export and record so that the
 * declarations are checked as well as parsed. */
#include "plugin/host_records.h"

int32_t OrvikHostRecordsCheck(void);

int32_t OrvikHostRecordsCheck(void) {
  PluginDescriptor descriptor;
  HostServices services = {0};
  const FunctionEntry* rows = 0;
  FormulaValue value = {kValueNumber, {1.0f}};
  GetPluginInfoFn info = GetPluginInfo;
  InitFn init = Init;
  ReleaseFn release = Release;
  SetSiteInterfaceFn site = SetSiteInterface;
  GetFunctionTableFn table = GetFunctionTable;
  return info(&descriptor) + init() + release() + site(&services) + table(&rows) + value.kind;
}
