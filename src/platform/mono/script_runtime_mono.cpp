// The script runtime on Mono's embedding API (JIT).
#include <mono/jit/jit.h>
#include <mono/metadata/appdomain.h>
#include <mono/metadata/assembly.h>
#include <mono/metadata/attrdefs.h>
#include <mono/metadata/class.h>
#include <mono/metadata/debug-helpers.h>
#include <mono/metadata/exception.h>
#include <mono/metadata/loader.h>
#include <mono/metadata/mono-config.h>
#include <mono/metadata/mono-debug.h>
#include <mono/metadata/mono-gc.h>
#include <mono/metadata/object.h>
#include <mono/metadata/profiler.h>
#include <mono/metadata/reflection.h>
#include <mono/metadata/threads.h>
#include <mono/metadata/tokentype.h>

#include <pthread.h>
#include <semaphore.h>
#include <signal.h>

#include <cstdlib>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/mono/assembly_metadata.h"
#include "platform/script_runtime.h"

#include "engine/log.h"
#include "engine/base/utf8.h"

// Public in the runtime, but its header needs glib's headers, which the host does not use.
extern "C" mono_bool mono_debug_symfile_is_loaded(MonoSymbolFile* symfile);

namespace platform::script {

namespace {

MonoDomain* rootDomain = nullptr;

MonoDomain* D(Domain* d) { return reinterpret_cast<MonoDomain*>(d); }
MonoImage* I(Image* i) { return reinterpret_cast<MonoImage*>(i); }
MonoClass* C(Class* c) { return reinterpret_cast<MonoClass*>(c); }
MonoMethod* M(Method* m) { return reinterpret_cast<MonoMethod*>(m); }
MonoClassField* F(Field* f) { return reinterpret_cast<MonoClassField*>(f); }
MonoObject* O(Object* o) { return reinterpret_cast<MonoObject*>(o); }
Object* W(MonoObject* o) { return reinterpret_cast<Object*>(o); }
Class* W(MonoClass* c) { return reinterpret_cast<Class*>(c); }

// A property of an exception read without letting a second exception escape.
std::string ReadStringProperty(MonoObject* object, const char* name) {
  MonoClass* klass = mono_object_get_class(object);
  for (MonoClass* k = klass; k; k = mono_class_get_parent(k)) {
    if (MonoProperty* property = mono_class_get_property_from_name(k, name)) {
      MonoObject* inner = nullptr;
      MonoObject* value = mono_property_get_value(property, object, nullptr, &inner);
      if (inner || !value) return {};
      return ToUtf8(W(value));
    }
  }
  return {};
}

std::string TypeName(MonoObject* object) {
  MonoClass* klass = mono_object_get_class(object);
  std::string ns = mono_class_get_namespace(klass);
  return ns.empty() ? mono_class_get_name(klass) : ns + "." + mono_class_get_name(klass);
}

[[noreturn]] void ThrowFrom(MonoObject* exception) {
  throw ScriptException(TypeName(exception), ReadStringProperty(exception, "Message"), ReadStringProperty(exception, "StackTrace"),
                        W(exception));
}

std::thread::id runtimeThread;
pthread_t runtimeThreadHandle;

// ---- the runtime thread's stack, for a watchdog ----
// The handler runs on the runtime's thread and only records (method, offset) pairs, which the
// runtime's walk allows inside a signal handler; the asking thread turns them into text.
struct StackSample {
  struct Frame {
    MonoMethod* method;
    MonoDomain* domain;
    int offset;
  };
  static constexpr int kMaxFrames = 64;
  Frame frames[kMaxFrames];
  int count = 0;
  MonoDomain* threadDomain = nullptr;  // the walk does not always know a frame's domain
};
StackSample sample;
sem_t sampleTaken;
int sampleSignal = 0;

mono_bool RecordFrame(MonoMethod* method, MonoDomain* domain, void*, int offset, void*) {
  if (!method) return 0;
  sample.frames[sample.count++] = {method, domain, offset};
  return sample.count == StackSample::kMaxFrames;
}

void OnSampleSignal(int, siginfo_t*, void* context) {
  const int savedErrno = errno;
  sample.count = 0;
  sample.threadDomain = mono_domain_get();
  mono_stack_walk_async_safe(&RecordFrame, context, nullptr);
  sem_post(&sampleTaken);
  errno = savedErrno;
}

// A real-time signal nobody handles yet (the runtime takes some of its own when it starts).
bool InstallSampleSignal() {
  if (sampleSignal) return true;
  for (int candidate = SIGRTMAX - 1; candidate > SIGRTMIN + 2; --candidate) {
    struct sigaction current {};
    if (sigaction(candidate, nullptr, &current) != 0 || current.sa_handler != SIG_DFL) continue;
    struct sigaction action {};
    action.sa_sigaction = &OnSampleSignal;
    action.sa_flags = SA_SIGINFO | SA_RESTART;
    sigemptyset(&action.sa_mask);
    if (sigaction(candidate, &action, nullptr) != 0) return false;
    sem_init(&sampleTaken, 0, 0);
    sampleSignal = candidate;
    return true;
  }
  return false;
}

// Called by the runtime for an exception that nothing caught where its unhandled-exception policy
// still ends the process. Failures on the threads scripts start (pool work, plain threads,
// finalizers) no longer get here (OnThreadEntryFailed logs them, and the runtime lets them go); what
// is left is the rare thread without one of those entries, which is logged and ended alone, and
// the runtime's own thread outside any host call (every call into scripts from the host catches
// what the script throws).
void OnUnhandledException(MonoObject* exception, void*) {
  char threadName[32] = {};
  pthread_getname_np(pthread_self(), threadName, sizeof threadName);
  const bool finalizer = std::string_view(threadName) == "Finalizer";
  const bool ownThread = std::this_thread::get_id() == runtimeThread;
  std::string text = finalizer   ? "A script finalizer failed; the script runtime ends the process: "
                     : ownThread ? "A script call failed outside any host call; the script runtime ends the process: "
                                 : "A script thread failed and was ended: ";
  text += TypeName(exception) + ": " + ReadStringProperty(exception, "Message");
  std::string stack = ReadStringProperty(exception, "StackTrace");
  if (!stack.empty()) text += "\n" + stack;
  engine::log::Error(text);
  if (!finalizer && !ownThread) mono_thread_exit();
}

// A script thread's outermost managed method, left by an exception nothing caught: the pool's
// dispatch (a queued work item, a timer callback) or the start of a plain thread. The runtime
// then keeps a pool thread and ends a plain one, without ending the process (see Initialize); the
// failure is logged here, where the exception is still known.
enum class ThreadEntry { None, PoolDispatch, PlainStart, Finalizer };
ThreadEntry EntryKind(MonoMethod* method) {
  std::string_view name = mono_method_get_name(method);
  std::string_view owner = mono_class_get_name(mono_method_get_class(method));
  if (owner == "_ThreadPoolWaitCallback" && name == "PerformWaitCallback") return ThreadEntry::PoolDispatch;
  if (owner == "ThreadHelper" && name == "ThreadStart") return ThreadEntry::PlainStart;
  if (name == "Finalize" && mono_signature_get_param_count(mono_method_signature(method)) == 0) return ThreadEntry::Finalizer;
  return ThreadEntry::None;
}
MonoProfilerCallInstrumentationFlags InstrumentThreadEntries(MonoProfiler*, MonoMethod* method) {
  return EntryKind(method) != ThreadEntry::None ? MONO_PROFILER_CALL_INSTRUMENTATION_EXCEPTION_LEAVE
                                                : MONO_PROFILER_CALL_INSTRUMENTATION_NONE;
}
void OnThreadEntryFailed(MonoProfiler*, MonoMethod* method, MonoObject* exception) {
  if (!exception || std::string_view(mono_class_get_name(mono_object_get_class(exception))) == "ThreadAbortException") return;
  const ThreadEntry entry = EntryKind(method);
  std::string text = entry == ThreadEntry::PoolDispatch ? "A script work item on the thread pool failed; the pool goes on: "
                     : entry == ThreadEntry::Finalizer  ? "A script finalizer failed; the other finalizers go on: "
                                                        : "A script thread failed and was ended: ";
  text += TypeName(exception) + ": " + ReadStringProperty(exception, "Message");
  std::string stack = ReadStringProperty(exception, "StackTrace");
  if (!stack.empty()) text += "\n" + stack;
  engine::log::Error(text);
}

// The runtime reads a symbol file's tables where its header says they are, without checking that
// they lie inside the file; a file cut short or damaged would have it read past the end. So the
// header is checked first: the mdb format 50 header (magic, version, GUID) and its offset table
// of the file size and the five tables, each of which must lie inside the file.
bool SymbolFileFits(std::span<const uint8_t> file) {
  constexpr size_t kHeaderBytes = 8 + 4 + 4 + 16 + 20 * 4;
  if (file.size() < kHeaderBytes || file.size() > static_cast<size_t>(INT32_MAX)) return false;
  auto at = [&](size_t offset, auto value) {
    std::memcpy(&value, file.data() + offset, sizeof value);
    return value;
  };
  if (at(0, uint64_t{}) != 0x45e82623fd7fa614ull || at(8, int32_t{}) != 50) return false;
  auto field = [&](int index) { return at(32 + 4 * static_cast<size_t>(index), int32_t{}); };
  const int64_t size = static_cast<int64_t>(file.size());
  if (field(0) != size) return false;
  // (offset, size) of the data section and of the compile-unit, source, method and scope tables.
  for (auto [offsetField, sizeField] : {std::pair{1, 2}, std::pair{4, 5}, std::pair{7, 8}, std::pair{10, 11}, std::pair{14, 15}}) {
    const int64_t offset = field(offsetField), length = field(sizeField);
    if (offset < 0 || length < 0 || offset > size || length > size - offset) return false;
  }
  return true;
}

// Symbol files handed to the runtime, kept for the life of the process: the runtime reads them
// whenever it formats a stack.
std::vector<std::vector<uint8_t>>& SymbolFiles() {
  static auto* files = new std::vector<std::vector<uint8_t>>;
  return *files;
}

// The JIT inlines small methods into their callers, and a stack then loses the frame that threw
// and its line. Once a script image comes with its symbols (it wants stacks that name every frame),
// methods compiled from then on are compiled without inlining; what was compiled before keeps it.
void CompileWithoutInlining() {
  static bool done = false;
  if (done) return;
  done = true;
  char option[] = "-O=-inline";
  char* argv[] = {option};
  mono_jit_parse_options(1, argv);
}

// The port of the runtime's debugger agent; 0: none.
uint16_t debuggerPort = 0;

// The agent is a JIT option and must be set before the JIT starts; it listens on the loopback
// interface only, and the game goes on running until a client attaches and stops it.
void StartDebuggerAgent() {
  if (!debuggerPort) return;
  std::string agent = "--debugger-agent=transport=dt_socket,address=127.0.0.1:" + std::to_string(debuggerPort) + ",server=y,suspend=n";
  char* argv[] = {agent.data()};
  mono_jit_parse_options(1, argv);
}

}  // namespace

void ListenForDebugger(uint16_t port) {
  if (rootDomain) throw RuntimeError("the debugger agent must be asked for before the script runtime starts");
  if (port == 0) throw RuntimeError("the debugger agent needs a port");
  debuggerPort = port;
}

void Initialize() {
  if (rootDomain) return;
  // A crash in host code then reaches the sanitizers' handlers, while managed null references
  // still become exceptions.
  mono_set_signal_chaining(1);
  setenv("MONO_DEBUG", "no-gdb-backtrace", 0);
  // Needed for file access from managed code (it reads the machine configuration).
  mono_config_parse(nullptr);
  StartDebuggerAgent();
  // Before the JIT starts, so that every method it compiles keeps its line table for stacks of
  // images that come with symbols.
  mono_debug_init(MONO_DEBUG_FORMAT_MONO);
  runtimeThread = std::this_thread::get_id();
  runtimeThreadHandle = pthread_self();
  mono_install_unhandled_exception_hook(&OnUnhandledException, nullptr);
  MonoProfilerHandle profiler = mono_profiler_create(nullptr);
  mono_profiler_set_call_instrumentation_filter_callback(profiler, &InstrumentThreadEntries);
  mono_profiler_set_method_exception_leave_callback(profiler, &OnThreadEntryFailed);
  rootDomain = mono_jit_init_version("gamehost", "v4.0.30319");
  if (!rootDomain) throw RuntimeError("the script runtime did not start");
  // A failure on a script thread then ends neither the process nor a pool thread (ending pool
  // threads starves the pool: it brings new ones in slowly); OnThreadEntryFailed logs it.
  mono_config_parse_memory("<configuration><legacyUnhandledExceptionPolicy enabled=\"1\"/></configuration>");
}

bool IsInitialized() { return rootDomain != nullptr; }

Domain* CreateDomain(const std::string& name) {
  Initialize();
  MonoDomain* domain = mono_domain_create_appdomain(const_cast<char*>(name.c_str()), nullptr);
  if (!domain) throw RuntimeError("cannot create the script domain " + name);
  mono_domain_set(domain, 0);
  return reinterpret_cast<Domain*>(domain);
}

void UnloadDomain(Domain* domain) {
  if (!domain) return;
  mono_domain_set(rootDomain, 0);
  mono_domain_unload(D(domain));
}

Domain* CurrentDomain() { return reinterpret_cast<Domain*>(mono_domain_get()); }

Image* LoadAssembly(Domain* domain, std::span<const uint8_t> bytes, const std::string& name, std::span<const uint8_t> symbols) {
  if (bytes.empty()) throw RuntimeError("the assembly image " + name + " is empty");
  if (std::string fault = assembly_metadata::Fault(bytes); !fault.empty())
    throw RuntimeError("\"" + name + "\" is not a valid assembly image (" + fault + ")");
  mono_domain_set(D(domain), 0);
  MonoImageOpenStatus status = MONO_IMAGE_OK;
  MonoImage* image = mono_image_open_from_data_with_name(reinterpret_cast<char*>(const_cast<uint8_t*>(bytes.data())),
                                                         static_cast<uint32_t>(bytes.size()), 1, &status, 0, name.c_str());
  if (!image || status != MONO_IMAGE_OK) throw RuntimeError("\"" + name + "\" is not a valid assembly image (" + mono_image_strerror(status) + ")");
  // Between opening the image and loading it as an assembly: the load looks for symbols of its
  // own and keeps whatever it found first. The runtime checks that the file was written for this
  // very image.
  if (SymbolFileFits(symbols)) {
    auto& kept = SymbolFiles().emplace_back(symbols.begin(), symbols.end());
    mono_debug_open_image_from_memory(image, kept.data(), static_cast<int>(kept.size()));
  }
  MonoAssembly* assembly = mono_assembly_load_from_full(image, name.c_str(), &status, 0);
  // The assembly holds its own reference to the image.
  mono_image_close(image);
  if (!assembly || status != MONO_IMAGE_OK) throw RuntimeError("the assembly \"" + name + "\" cannot be loaded (" + mono_image_strerror(status) + ")");
  auto* loaded = reinterpret_cast<Image*>(mono_assembly_get_image(assembly));
  if (HasSymbols(loaded)) CompileWithoutInlining();
  return loaded;
}

bool HasSymbols(Image* image) {
  MonoDebugHandle* handle = mono_debug_get_handle(I(image));
  return handle && handle->symfile && mono_debug_symfile_is_loaded(handle->symfile);
}

Image* CorlibImage() { return reinterpret_cast<Image*>(mono_get_corlib()); }
std::string ImageName(Image* image) { return mono_image_get_name(I(image)); }

Class* FindClass(Image* image, std::string_view nameSpace, std::string_view name) {
  return W(mono_class_from_name(I(image), std::string(nameSpace).c_str(), std::string(name).c_str()));
}

Class* FindClass(Image* image, std::string_view fullName) {
  size_t dot = fullName.rfind('.');
  if (dot == std::string_view::npos) return FindClass(image, "", fullName);
  return FindClass(image, fullName.substr(0, dot), fullName.substr(dot + 1));
}

std::string FullName(Class* klass) {
  std::string ns = mono_class_get_namespace(C(klass));
  return ns.empty() ? mono_class_get_name(C(klass)) : ns + "." + mono_class_get_name(C(klass));
}

Image* ImageOf(Class* klass) { return reinterpret_cast<Image*>(mono_class_get_image(C(klass))); }
Class* ClassOf(Object* object) { return object ? W(mono_object_get_class(O(object))) : nullptr; }
bool IsAssignableTo(Class* klass, Class* base) { return klass && base && mono_class_is_assignable_from(C(base), C(klass)); }
bool IsValueType(Class* klass) { return mono_class_is_valuetype(C(klass)); }
int ValueSize(Class* klass) { return mono_class_value_size(C(klass), nullptr); }

Method* FindMethod(Class* klass, std::string_view name, int paramCount) {
  if (!klass) return nullptr;
  void* iter = nullptr;
  while (MonoMethod* method = mono_class_get_methods(C(klass), &iter)) {
    if (name != mono_method_get_name(method)) continue;
    if (paramCount >= 0 && static_cast<int>(mono_signature_get_param_count(mono_method_signature(method))) != paramCount) continue;
    return reinterpret_cast<Method*>(method);
  }
  return nullptr;
}

Method* VirtualMethod(Object* object, Method* method) { return reinterpret_cast<Method*>(mono_object_get_virtual_method(O(object), M(method))); }
bool IsStatic(Method* method) {
  uint32_t implFlags = 0;
  return (mono_method_get_flags(M(method), &implFlags) & MONO_METHOD_ATTR_STATIC) != 0;
}
std::string MethodName(Method* method) { return mono_method_get_name(M(method)); }
int ParamCount(Method* method) { return static_cast<int>(mono_signature_get_param_count(mono_method_signature(M(method)))); }

Object* TypeObject(Class* klass) {
  return W(reinterpret_cast<MonoObject*>(mono_type_get_object(mono_domain_get(), mono_class_get_type(C(klass)))));
}
Class* ClassOfTypeObject(Object* type) {
  if (!type) return nullptr;
  return W(mono_class_from_mono_type(mono_reflection_type_get_type(reinterpret_cast<MonoReflectionType*>(type))));
}

Object* Invoke(Method* method, Object* instance, void** args) {
  MonoObject* exception = nullptr;
  MonoObject* result = mono_runtime_invoke(M(method), O(instance), args, &exception);
  if (exception) ThrowFrom(exception);
  return W(result);
}

Object* New(Class* klass) {
  MonoObject* object = mono_object_new(mono_domain_get(), C(klass));
  if (MonoMethod* ctor = mono_class_get_method_from_name(C(klass), ".ctor", 0)) {
    MonoObject* exception = nullptr;
    mono_runtime_invoke(ctor, object, nullptr, &exception);
    if (exception) ThrowFrom(exception);
  }
  return W(object);
}

Object* Allocate(Class* klass) { return W(mono_object_new(mono_domain_get(), C(klass))); }

Field* FindField(Class* klass, std::string_view name) {
  for (MonoClass* k = C(klass); k; k = mono_class_get_parent(k))
    if (MonoClassField* field = mono_class_get_field_from_name(k, std::string(name).c_str())) return reinterpret_cast<Field*>(field);
  return nullptr;
}
void GetField(Object* object, Field* field, void* out) { mono_field_get_value(O(object), F(field), out); }
void SetField(Object* object, Field* field, const void* value) { mono_field_set_value(O(object), F(field), const_cast<void*>(value)); }

Object* Box(Class* klass, const void* value) { return W(mono_value_box(mono_domain_get(), C(klass), const_cast<void*>(value))); }
void* Unbox(Object* boxed) { return mono_object_unbox(O(boxed)); }
Class* BooleanClass() { return W(mono_get_boolean_class()); }
Class* Int32Class() { return W(mono_get_int32_class()); }
Class* SingleClass() { return W(mono_get_single_class()); }
Class* StringClass() { return W(mono_get_string_class()); }
Class* ObjectClass() { return W(mono_get_object_class()); }
Class* ByteClass() { return W(mono_get_byte_class()); }

Object* NewArray(Class* elementClass, size_t length) {
  return W(reinterpret_cast<MonoObject*>(mono_array_new(mono_domain_get(), C(elementClass), static_cast<uintptr_t>(length))));
}
size_t ArrayLength(Object* array) { return array ? mono_array_length(reinterpret_cast<MonoArray*>(array)) : 0; }
void* ArrayData(Object* array) { return mono_array_addr_with_size(reinterpret_cast<MonoArray*>(array), 1, 0); }
Object* ArrayElement(Object* array, size_t index) {
  return W(mono_array_get(reinterpret_cast<MonoArray*>(array), MonoObject*, static_cast<uintptr_t>(index)));
}
void SetArrayElement(Object* array, size_t index, Object* value) {
  mono_array_setref(reinterpret_cast<MonoArray*>(array), static_cast<uintptr_t>(index), O(value));
}
Class* ArrayElementClass(Object* object) {
  if (!object) return nullptr;
  MonoClass* klass = mono_object_get_class(O(object));
  if (mono_class_get_rank(klass) != 1) return nullptr;
  return W(mono_class_get_element_class(klass));
}

Object* NewString(std::string_view utf8) {
  // The runtime turns malformed UTF-8 into no string at all (null to the script); repaired, it
  // arrives as the renderer draws it, each bad sequence one U+FFFD.
  std::string repaired;
  if (!engine::IsWellFormedUtf8(utf8)) {
    repaired = engine::EncodeUtf8(engine::DecodeUtf8(utf8));
    utf8 = repaired;
  }
  return W(reinterpret_cast<MonoObject*>(mono_string_new_len(mono_domain_get(), utf8.data(), static_cast<unsigned>(utf8.size()))));
}

std::string ToUtf8(Object* string) {
  if (!string) return {};
  auto* s = reinterpret_cast<MonoString*>(string);
  const mono_unichar2* chars = mono_string_chars(s);
  int length = mono_string_length(s);
  std::string out;
  out.reserve(static_cast<size_t>(length));
  for (int i = 0; i < length; ++i) {
    uint32_t c = chars[i];
    if (c < 0x80) {
      out += static_cast<char>(c);
      continue;
    }
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < length && chars[i + 1] >= 0xDC00 && chars[i + 1] < 0xE000) {
      c = 0x10000 + ((c - 0xD800) << 10) + (chars[i + 1] - 0xDC00);
      ++i;
    } else if (c >= 0xD800 && c < 0xE000) {
      c = 0xFFFD;  // a lone surrogate
    }
    engine::AppendUtf8(out, c);
  }
  return out;
}

Method* DelegateInvokeMethod(Class* delegateClass) { return reinterpret_cast<Method*>(mono_get_delegate_invoke(C(delegateClass))); }
const void* UnmanagedThunk(Method* method) { return mono_method_get_unmanaged_thunk(M(method)); }
void ThrowIfException(Object* exception) {
  if (exception) ThrowFrom(O(exception));
}

GCHandle::GCHandle(Object* object, bool weak)
    : handle_(object ? (weak ? mono_gchandle_new_weakref(O(object), 0) : mono_gchandle_new(O(object), 0)) : 0) {}
GCHandle::~GCHandle() {
  if (handle_) mono_gchandle_free(handle_);
}
GCHandle::GCHandle(GCHandle&& other) noexcept : handle_(other.handle_) { other.handle_ = 0; }
GCHandle& GCHandle::operator=(GCHandle&& other) noexcept {
  if (this != &other) {
    if (handle_) mono_gchandle_free(handle_);
    handle_ = other.handle_;
    other.handle_ = 0;
  }
  return *this;
}
Object* GCHandle::get() const { return handle_ ? W(mono_gchandle_get_target(handle_)) : nullptr; }

void AddInternalCall(const std::string& name, const void* function) { mono_add_internal_call(name.c_str(), function); }
void AddRawInternalCall(const std::string& name, const void* function) { mono_dangerous_add_raw_internal_call(name.c_str(), function); }

void SetPendingError(ErrorKind kind, std::string_view message) {
  std::string text(message);
  const char* name = "Exception";
  switch (kind) {
    case ErrorKind::NullReference: name = "NullReferenceException"; break;
    case ErrorKind::InvalidCast: name = "InvalidCastException"; break;
    case ErrorKind::Argument: name = "ArgumentException"; break;
    case ErrorKind::InvalidOperation: name = "InvalidOperationException"; break;
    case ErrorKind::NotSupported: name = "NotSupportedException"; break;
    case ErrorKind::Generic: name = "Exception"; break;
  }
  MonoException* exception = mono_exception_from_name_msg(mono_get_corlib(), "System", name, text.c_str());
  mono_runtime_set_pending_exception(exception, 0);
}

void RaiseInScript(Object* exception) { mono_runtime_set_pending_exception(reinterpret_cast<MonoException*>(O(exception)), 0); }

ScriptException::ScriptException(std::string type, std::string message, std::string stackTrace, Object* original)
    : engine::ScriptError(std::move(type), std::move(message), std::move(stackTrace)),
      original_(original ? std::make_shared<GCHandle>(original) : nullptr) {}
Object* ScriptException::original() const { return original_ ? original_->get() : nullptr; }

void CollectGarbage() { mono_gc_collect(mono_gc_max_generation()); }

std::vector<std::string> RuntimeThreadStack(std::chrono::milliseconds timeout) {
  static std::mutex oneAtATime;
  std::lock_guard lock(oneAtATime);
  if (!rootDomain || pthread_equal(pthread_self(), runtimeThreadHandle)) return {};
  // Formatting the lines needs the runtime's tables, which only a thread the runtime knows reads.
  static thread_local bool attached = false;
  if (!attached) {
    mono_thread_attach(rootDomain);
    attached = true;
  }
  if (!InstallSampleSignal()) return {};
  while (sem_trywait(&sampleTaken) == 0) {
  }
  if (pthread_kill(runtimeThreadHandle, sampleSignal) != 0) return {};
  timespec until{};
  clock_gettime(CLOCK_REALTIME, &until);
  const auto ns = until.tv_nsec + std::chrono::nanoseconds(timeout).count();
  until.tv_sec += static_cast<time_t>(ns / 1000000000);
  until.tv_nsec = static_cast<long>(ns % 1000000000);
  while (sem_timedwait(&sampleTaken, &until) != 0)
    if (errno != EINTR) return {};
  std::vector<std::string> lines;
  for (int i = 0; i < sample.count; ++i) {
    const auto& frame = sample.frames[i];
    MonoDomain* domain = frame.domain ? frame.domain : sample.threadDomain;
    if (!domain) continue;
    char* text = mono_debug_print_stack_frame(frame.method, static_cast<uint32_t>(frame.offset), domain);
    if (!text) continue;
    lines.emplace_back(text);
    mono_free(text);
  }
  return lines;
}

}  // namespace platform::script

namespace platform::script {

Class* ParentOf(Class* klass) { return klass ? W(mono_class_get_parent(C(klass))) : nullptr; }

Method* FindMethodInHierarchy(Class* klass, std::string_view name, int paramCount) {
  for (Class* k = klass; k; k = ParentOf(k))
    if (Method* m = FindMethod(k, name, paramCount)) return m;
  return nullptr;
}

std::vector<FieldInfo> InstanceFields(Class* klass) {
  std::vector<FieldInfo> fields;
  void* iter = nullptr;
  while (MonoClassField* field = mono_class_get_fields(C(klass), &iter)) {
    if (mono_field_get_flags(field) & MONO_FIELD_ATTR_STATIC) continue;
    MonoType* type = mono_field_get_type(field);
    fields.push_back({reinterpret_cast<Field*>(field), W(mono_class_from_mono_type(type)), mono_field_get_name(field)});
  }
  return fields;
}

std::vector<std::string> InternalCallNames(Image* image) {
  std::vector<std::string> names;
  const MonoTableInfo* types = mono_image_get_table_info(I(image), MONO_TABLE_TYPEDEF);
  int rows = mono_table_info_get_rows(types);
  for (int row = 1; row < rows; ++row) {  // row 0 is <Module>
    MonoClass* klass = mono_class_get(I(image), MONO_TOKEN_TYPE_DEF | static_cast<uint32_t>(row + 1));
    if (!klass) continue;
    std::string owner = FullName(W(klass));
    void* iter = nullptr;
    while (MonoMethod* method = mono_class_get_methods(klass, &iter)) {
      uint32_t implFlags = 0;
      mono_method_get_flags(method, &implFlags);
      if (implFlags & MONO_METHOD_IMPL_ATTR_INTERNAL_CALL) names.push_back(owner + "::" + mono_method_get_name(method));
    }
  }
  return names;
}

}  // namespace platform::script
