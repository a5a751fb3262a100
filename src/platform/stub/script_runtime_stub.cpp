// The script runtime on a platform without one: it does not start. Initialize, and every call that
// would run or load something (a domain, an assembly, a method, a constructor), throws
// RuntimeError with the "not available" text, so the host reports that the game's scripts cannot
// run instead of running without them; lookups find nothing (null, empty, false, 0).
//
// What a real backend must do: platform/mono/script_runtime_mono.cpp is the worked example (Mono
// with its JIT); a platform that forbids a JIT needs an ahead-of-time runtime behind the same
// functions. The rules of platform/script_runtime.h hold for it: only the runtime's own thread
// (the one that called Initialize, the frame thread) calls in, RuntimeThreadStack excepted; an
// Object* lives only on the C++ stack, anything kept longer is a GCHandle; a managed exception
// never unwinds through host frames (Invoke and ThrowIfException turn it into ScriptException);
// an exception escaping a script thread, pool work item or finalizer is logged and ends no process.
#include "platform/script_runtime.h"
#include "platform/stub/not_available.h"

namespace platform::script {

namespace {

constexpr const char* kFacility = "script runtime";

// Logs the call once and answers with nothing of the result's type.
template <class T = void>
T Nothing(const char* function) {
  stub::NotAvailable(kFacility, function);
  if constexpr (!std::is_void_v<T>) return T{};
}

[[noreturn]] void Refuse(const char* function) { throw RuntimeError(stub::NotAvailable(kFacility, function)); }

}  // namespace

// No runtime, so no handle can keep the managed exception: it is dropped.
ScriptException::ScriptException(std::string type, std::string message, std::string stackTrace, Object*)
    : engine::ScriptError(std::move(type), std::move(message), std::move(stackTrace)) {}
Object* ScriptException::original() const { return nullptr; }

void Initialize() { Refuse("Initialize"); }
void ListenForDebugger(uint16_t) { Refuse("ListenForDebugger"); }
bool IsInitialized() { return Nothing<bool>("IsInitialized"); }
Domain* CreateDomain(const std::string&) { Refuse("CreateDomain"); }
void UnloadDomain(Domain*) { Nothing("UnloadDomain"); }
Domain* CurrentDomain() { return Nothing<Domain*>("CurrentDomain"); }

Image* LoadAssembly(Domain*, std::span<const uint8_t>, const std::string&, std::span<const uint8_t>) { Refuse("LoadAssembly"); }
bool HasSymbols(Image*) { return Nothing<bool>("HasSymbols"); }
Image* CorlibImage() { return Nothing<Image*>("CorlibImage"); }
std::string ImageName(Image*) { return Nothing<std::string>("ImageName"); }

Class* FindClass(Image*, std::string_view) { return Nothing<Class*>("FindClass"); }
Class* FindClass(Image*, std::string_view, std::string_view) { return Nothing<Class*>("FindClass"); }
std::string FullName(Class*) { return Nothing<std::string>("FullName"); }
Image* ImageOf(Class*) { return Nothing<Image*>("ImageOf"); }
Class* ClassOf(Object*) { return Nothing<Class*>("ClassOf"); }
bool IsAssignableTo(Class*, Class*) { return Nothing<bool>("IsAssignableTo"); }
bool IsValueType(Class*) { return Nothing<bool>("IsValueType"); }
int ValueSize(Class*) { return Nothing<int>("ValueSize"); }
Method* FindMethod(Class*, std::string_view, int) { return Nothing<Method*>("FindMethod"); }
Method* VirtualMethod(Object*, Method*) { return Nothing<Method*>("VirtualMethod"); }
bool IsStatic(Method*) { return Nothing<bool>("IsStatic"); }
std::string MethodName(Method*) { return Nothing<std::string>("MethodName"); }
int ParamCount(Method*) { return Nothing<int>("ParamCount"); }
Object* TypeObject(Class*) { return Nothing<Object*>("TypeObject"); }
Class* ClassOfTypeObject(Object*) { return Nothing<Class*>("ClassOfTypeObject"); }
Class* ParentOf(Class*) { return Nothing<Class*>("ParentOf"); }
Method* FindMethodInHierarchy(Class*, std::string_view, int) { return Nothing<Method*>("FindMethodInHierarchy"); }
std::vector<FieldInfo> InstanceFields(Class*) { return Nothing<std::vector<FieldInfo>>("InstanceFields"); }
std::vector<std::string> InternalCallNames(Image*) { return Nothing<std::vector<std::string>>("InternalCallNames"); }

Object* Invoke(Method*, Object*, void**) { Refuse("Invoke"); }

Object* New(Class*) { Refuse("New"); }
Object* Allocate(Class*) { return Nothing<Object*>("Allocate"); }
Field* FindField(Class*, std::string_view) { return Nothing<Field*>("FindField"); }
// `out` is left as it is: its size is the field's, which no one knows here.
void GetField(Object*, Field*, void*) { Nothing("GetField"); }
void SetField(Object*, Field*, const void*) { Nothing("SetField"); }
Object* Box(Class*, const void*) { return Nothing<Object*>("Box"); }
void* Unbox(Object*) { return Nothing<void*>("Unbox"); }
Class* BooleanClass() { return Nothing<Class*>("BooleanClass"); }
Class* Int32Class() { return Nothing<Class*>("Int32Class"); }
Class* SingleClass() { return Nothing<Class*>("SingleClass"); }
Class* StringClass() { return Nothing<Class*>("StringClass"); }
Class* ObjectClass() { return Nothing<Class*>("ObjectClass"); }
Class* ByteClass() { return Nothing<Class*>("ByteClass"); }

Object* NewArray(Class*, size_t) { return Nothing<Object*>("NewArray"); }
size_t ArrayLength(Object*) { return Nothing<size_t>("ArrayLength"); }
void* ArrayData(Object*) { return Nothing<void*>("ArrayData"); }
Object* ArrayElement(Object*, size_t) { return Nothing<Object*>("ArrayElement"); }
void SetArrayElement(Object*, size_t, Object*) { Nothing("SetArrayElement"); }
Class* ArrayElementClass(Object*) { return Nothing<Class*>("ArrayElementClass"); }

Object* NewString(std::string_view) { return Nothing<Object*>("NewString"); }
std::string ToUtf8(Object*) { return Nothing<std::string>("ToUtf8"); }

Method* DelegateInvokeMethod(Class*) { return Nothing<Method*>("DelegateInvokeMethod"); }
const void* UnmanagedThunk(Method*) { return Nothing<const void*>("UnmanagedThunk"); }

// Without a runtime no managed exception exists; one reported anyway is still a failure.
void ThrowIfException(Object* exception) {
  stub::NotAvailable(kFacility, "ThrowIfException");
  if (exception) throw ScriptException("System.Exception", stub::NotAvailable(kFacility, "ThrowIfException"), "", nullptr);
}

// A handle keeps nothing: there is no collector to keep an object from.
GCHandle::GCHandle(Object*, bool) { stub::NotAvailable(kFacility, "GCHandle"); }
GCHandle::~GCHandle() = default;
GCHandle::GCHandle(GCHandle&& other) noexcept : handle_(other.handle_) { other.handle_ = 0; }
GCHandle& GCHandle::operator=(GCHandle&& other) noexcept {
  if (this != &other) {
    handle_ = other.handle_;
    other.handle_ = 0;
  }
  return *this;
}
Object* GCHandle::get() const { return nullptr; }

void AddInternalCall(const std::string&, const void*) { Nothing("AddInternalCall"); }
void AddRawInternalCall(const std::string&, const void*) { Nothing("AddRawInternalCall"); }
void SetPendingError(ErrorKind, std::string_view) { Nothing("SetPendingError"); }
void RaiseInScript(Object*) { Nothing("RaiseInScript"); }

void CollectGarbage() { Nothing("CollectGarbage"); }

std::vector<std::string> RuntimeThreadStack(std::chrono::milliseconds) { return Nothing<std::vector<std::string>>("RuntimeThreadStack"); }

}  // namespace platform::script
