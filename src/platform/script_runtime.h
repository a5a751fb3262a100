#pragma once
// The script runtime: runs ECMA-335 assemblies (the game's scripts) with a JIT, inside a script
// domain created for the game. The backend for this machine is Mono (src/platform/mono/); an
// ahead-of-time runtime for platforms that forbid a JIT provides the same functions.
//
// Rules every caller keeps:
//   - Only the main thread calls in, and only after Initialize() (RuntimeThreadStack is for others).
//   - An Object* is valid only while it is on the C++ stack of the current call (the collector
//     moves objects and scans native stacks conservatively). Anything kept longer is a GCHandle.
//   - A managed exception never unwinds through host frames: Invoke and the thunk helpers turn it
//     into ScriptException. An internal call reports a failure with SetPendingError and returns.
#include <chrono>
#include <cstdint>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "engine/contain.h"

namespace platform::script {

struct Domain;
struct Image;
struct Class;
struct Method;
struct Field;
struct Object;
class GCHandle;

// A managed exception that reached host code: its type, message and managed stack trace. It is the
// engine's script error, so the engine's containment logs it with that stack. It keeps the managed
// exception itself, so that raising it again in script code (RaiseInScript) hands the script the
// very exception, type and stack unchanged.
class ScriptException : public engine::ScriptError {
 public:
  ScriptException(std::string type, std::string message, std::string stackTrace, Object* original);
  Object* original() const;

 private:
  std::shared_ptr<GCHandle> original_;
};

// Failures of the runtime itself (an image it cannot load, a runtime that will not start).
class RuntimeError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// ---- runtime and domains ----
// Starts the runtime once per process; later calls do nothing. The thread that starts it is the
// runtime's own thread. An exception that escapes a thread script code started is logged with its
// stack and never ends the process: a plain thread ends, a thread-pool work item (a queued item, a
// timer callback) ends but its pool thread serves on, and a throwing finalizer leaves the finalizer
// thread running the others.
void Initialize();
bool IsInitialized();
// Has the runtime start its own debugger agent, which a debugger client attaches to over TCP on
// 127.0.0.1:`port` only (never another interface: whoever attaches can run any code in the game).
// The game does not wait for a client. Called before Initialize; throws RuntimeError after it, or
// for port 0.
void ListenForDebugger(uint16_t port);
// A new domain with default settings; it becomes the current domain.
Domain* CreateDomain(const std::string& name);
// Unloads a domain and everything loaded into it; the root domain becomes current.
void UnloadDomain(Domain* domain);
Domain* CurrentDomain();

// Loads an assembly image from memory. The runtime keeps its own copy of the bytes. Throws
// RuntimeError when the bytes are no valid assembly. `symbols`, when given, is the compiler's
// symbol file for the image (mcs -debug writes it beside the assembly as "<name>.mdb"); with it,
// managed stack traces name file and line. Symbols that are damaged or do not match the image are
// left unused.
Image* LoadAssembly(Domain* domain, std::span<const uint8_t> bytes, const std::string& name, std::span<const uint8_t> symbols = {});
// Whether the image's managed stacks can name file and line.
bool HasSymbols(Image* image);
Image* CorlibImage();
std::string ImageName(Image* image);

// ---- types and members ----
// A type by its full name ("Namespace.Type", or "Type" in the global namespace); null when absent.
Class* FindClass(Image* image, std::string_view fullName);
Class* FindClass(Image* image, std::string_view nameSpace, std::string_view name);
std::string FullName(Class* klass);
Image* ImageOf(Class* klass);
Class* ClassOf(Object* object);
// True when `klass` is `base`, derives from it, or (for an interface) implements it.
bool IsAssignableTo(Class* klass, Class* base);
bool IsValueType(Class* klass);
int ValueSize(Class* klass);
// A method declared on `klass` itself with that name and number of parameters (-1: any); null
// when absent.
Method* FindMethod(Class* klass, std::string_view name, int paramCount);
// The implementation `object`'s class runs for an interface or virtual method.
Method* VirtualMethod(Object* object, Method* method);
bool IsStatic(Method* method);
std::string MethodName(Method* method);
int ParamCount(Method* method);
// The System.Type object of a class, and back.
Object* TypeObject(Class* klass);
Class* ClassOfTypeObject(Object* type);

// The base class; null for System.Object.
Class* ParentOf(Class* klass);
// A method of that name and parameter count on the class or its nearest base that has one.
Method* FindMethodInHierarchy(Class* klass, std::string_view name, int paramCount);
// The instance fields a class declares itself, with the class of each field's type.
struct FieldInfo {
  Field* field;
  Class* type;
  std::string name;
};
std::vector<FieldInfo> InstanceFields(Class* klass);
// "Class::Method" of every method marked as an internal call in an image (for the consistency
// check of the host API assembly).
std::vector<std::string> InternalCallNames(Image* image);

// Invokes a method (null instance for a static one) with pointers to its arguments (value types
// by address, references as Object*). Throws ScriptException when the method throws.
Object* Invoke(Method* method, Object* instance, void** args);

// ---- objects ----
// A new instance of a class, its parameterless constructor run (ScriptException when it throws).
Object* New(Class* klass);
// A new instance, no constructor run.
Object* Allocate(Class* klass);
Field* FindField(Class* klass, std::string_view name);
void GetField(Object* object, Field* field, void* out);
void SetField(Object* object, Field* field, const void* value);
Object* Box(Class* klass, const void* value);
// Address of a boxed value's data.
void* Unbox(Object* boxed);
Class* BooleanClass();
Class* Int32Class();
Class* SingleClass();
Class* StringClass();
Class* ObjectClass();
Class* ByteClass();

// ---- arrays (one dimension, zero-based) ----
Object* NewArray(Class* elementClass, size_t length);
size_t ArrayLength(Object* array);
// The elements of an array of a value type, in place (valid while the array is on the stack).
void* ArrayData(Object* array);
// Elements of an array of a reference type.
Object* ArrayElement(Object* array, size_t index);
void SetArrayElement(Object* array, size_t index, Object* value);
// The element class of an array's class; null for an object that is no array.
Class* ArrayElementClass(Object* object);

// ---- strings ----
Object* NewString(std::string_view utf8);
// UTF-8 text of a managed string; "" for null.
std::string ToUtf8(Object* string);

// ---- delegates ----
// The Invoke method of a delegate type.
Method* DelegateInvokeMethod(Class* delegateClass);
// A native entry point for a managed method. For an instance method it takes the instance first;
// after the method's own arguments comes an Object** that receives a thrown exception. Arguments
// and results use the internal-call conventions (bool as uint8_t, strings and objects as Object*).
const void* UnmanagedThunk(Method* method);
// A thunk as the function type it is called through (the runtime hands code out as const data).
template <class Fn>
Fn ThunkAs(const void* thunk) {
  return reinterpret_cast<Fn>(const_cast<void*>(thunk));
}
// Throws ScriptException for an exception a thunk reported; does nothing for null.
void ThrowIfException(Object* exception);

// ---- GC handles ----
// Keeps an object alive (strong) or observes it (weak) from host memory.
class GCHandle {
 public:
  GCHandle() = default;
  explicit GCHandle(Object* object, bool weak = false);
  ~GCHandle();
  GCHandle(GCHandle&& other) noexcept;
  GCHandle& operator=(GCHandle&& other) noexcept;
  GCHandle(const GCHandle&) = delete;
  GCHandle& operator=(const GCHandle&) = delete;
  Object* get() const;
  explicit operator bool() const { return handle_ != 0; }

 private:
  uint32_t handle_ = 0;
};

// ---- internal calls ----
// Binds "Namespace.Class::Method" (global namespace: "Class::Method") to a native function with
// the internal-call conventions. Later bindings of a name replace earlier ones.
void AddInternalCall(const std::string& name, const void* function);
// The same without the runtime's transition wrapper: several times cheaper, but only for calls
// that never block, never call back into scripts and never report a failure.
void AddRawInternalCall(const std::string& name, const void* function);

// What an internal call reports to its managed caller: the exception is raised when it returns.
enum class ErrorKind { NullReference, InvalidCast, Argument, InvalidOperation, NotSupported, Generic };
void SetPendingError(ErrorKind kind, std::string_view message);
// The same with an existing managed exception (one that script code raised earlier).
void RaiseInScript(Object* exception);

// ---- collector ----
void CollectGarbage();

// ---- the runtime's thread, seen from another thread ----
// The managed frames the runtime's thread is in right now, innermost first, each "Type.Method
// (args) [offset] in file:line" where the image has symbols; empty when it is in no script code,
// the runtime has not started, or the thread does not answer within `timeout`. For a watchdog on
// another thread: the runtime's thread is interrupted by a signal for a moment and walks its own
// stack in the handler; the lines are formatted on the calling thread.
std::vector<std::string> RuntimeThreadStack(std::chrono::milliseconds timeout);

}  // namespace platform::script
