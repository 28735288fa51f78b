// Creating objects by ProgID ("Library.Class").
//
// Classes registered in-process (the script engine's own, the host's) come
// first. Otherwise the ProgID names a component: "lib.Class" is looked up as
// the shared library "liblib.so" in the application folder (the folder of the
// executable), then in each folder of the colon-separated environment variable
// QUORVEL_COMPONENT_PATH. A component library is built against these headers
// with the same compiler and exports these C entry points:
//
//   // Creates an instance of the named class ("Class" of "lib.Class"),
//   // compared without regard to case. On success stores a new object with a
//   // reference count of one in *out and returns 0; otherwise returns a
//   // nonzero HRESULT such as 0x80040154 (class not registered).
//   extern "C" int32_t QuorvelCreateObject(const char* className,
//                                          automation::Dispatch** out);
//
//   // The four entry points of an in-process server. Only their presence is
//   // checked here; DllCanUnloadNow may be asked before the library would be
//   // unloaded (libraries stay loaded for the life of the process).
//   extern "C" int32_t DllCanUnloadNow(void);
//   extern "C" int32_t DllGetClassObject(const void* clsid, const void* iid, void** out);
//   extern "C" int32_t DllRegisterServer(void);
//   extern "C" int32_t DllUnregisterServer(void);
//
// Results that are lists come back as automation::Collection objects.
// Failure of any kind is error 429 ("ActiveX component can't create object").
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "platform/automation/Dispatch.h"

namespace automation {

using Factory = std::function<Ref<Dispatch>()>;

// Registers an in-process class; later registrations of the same ProgID win.
void registerClass(std::string_view progId, Factory factory);

// Creates the object; throws Error 429 when there is no such class.
Ref<Dispatch> createObject(std::string_view progId);

// The folder of the running executable, ending without a slash.
std::string applicationFolder();

} // namespace automation
