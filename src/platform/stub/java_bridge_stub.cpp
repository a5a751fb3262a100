// The Java bridge on a platform without a Java runtime: no class is found, so every JavaClass
// throws java.lang.ClassNotFoundException and the host takes the fallback it takes on a phone
// where that class is missing. The proxies of platform/java_bridge.h stay as they are; a backend
// writes the struct and the four functions of platform::java::backend below.
//
// What a real backend (JNI) must do, because the host's fallbacks rely on it:
//   - Every failure throws platform::java::JavaException carrying the Java class name of the
//     failure ("java.lang.ClassNotFoundException", "java.lang.NoSuchMethodError",
//     "java.lang.NoSuchFieldError", or the class of a Java exception the call threw) and its
//     message. The backend itself logs nothing; the callers decide (most stay silent on purpose).
//   - A pending Java exception is always cleared (ExceptionClear) before throwing, or the next JNI
//     call aborts the process.
//   - A null Java result of kind Object comes back as an empty JavaObject, not as a failure.
//   - Main (frame) thread only: the host never calls the bridge from a worker thread. The frame
//     thread's JNIEnv comes from the engine's Android layer (with SDL2: SDL_AndroidGetJNIEnv()).
//   - FindClass takes "java/util/TimeZone" (dots become slashes). From a native thread the system
//     class loader does not see app classes: load those through the activity's class loader
//     (activity.getClassLoader().loadClass(name)), cached once. A missing class leaves
//     NoClassDefFoundError pending: clear it and throw ClassNotFoundException with the name.
//   - JNI resolves methods by exact signature ("(" + one code per argument + ")" + result code:
//     V, Z, I, J, F, D, Ljava/lang/String;, [J for long[]). Object arguments and results need the
//     runtime class, so look such methods up once through java.lang.reflect (name, parameter
//     count, assignability) and cache the jmethodID (FromReflectedMethod).
//   - Strings cross as Java's "modified UTF-8": convert supplementary characters to and from
//     surrogate pairs. Local references made for a call are deleted after it; a result object
//     becomes a global reference whose shared_ptr deleter calls DeleteGlobalRef.
//   - The answers the host asks for, so a port can test them:
//       org.gamehost.engine.GamePlayer.currentActivity            (static field, the activity)
//       activity.getResources().getConfiguration().getLocales().get(0)
//       locale.getCountry(), locale.getLanguage()
//       activity.getSystemService("vibrator"), vibrator.vibrate(long[], int)
//       java.util.TimeZone.getDefault().getID()
//       com.google.android.gms.ads.identifier.AdvertisingIdClient.getAdvertisingIdInfo(activity).getId()
//     kPlayerClass names the engine's Java player class; the Android engine layer sets its static
//     field currentActivity when the activity starts.
//   - Vibration (device/vibrate_manager.cpp) needs, or it switches itself off for good: the
//     manifest's android.permission.VIBRATE (else vibrate() throws SecurityException, which must
//     arrive as JavaException); getSystemService("vibrator") giving the Vibrator, or null on a
//     device without one; vibrate(long[] pattern, int repeat) with the signature "([JI)V", called
//     with {0, 40} and -1 (deprecated since API 26 but present; VibrationEffect.createWaveform
//     behind the same Call is fine as long as a failure still throws).
#include "platform/java_bridge.h"
#include "platform/stub/not_available.h"

namespace platform::java::backend {

// No reference is ever handed out here; a JNI backend keeps a global reference in it.
struct Ref {};

namespace {
constexpr const char* kFacility = "java bridge";
}

std::shared_ptr<Ref> FindClass(const std::string& name) {
  stub::NotAvailable(kFacility, "FindClass");
  throw JavaException("java.lang.ClassNotFoundException", name);
}

Value CallStatic(const Ref&, const std::string& method, Kind, std::span<const Value>) {
  throw JavaException("java.lang.NoSuchMethodError", stub::NotAvailable(kFacility, "CallStatic") + ": " + method);
}

Value Call(const Ref&, const std::string& method, Kind, std::span<const Value>) {
  throw JavaException("java.lang.NoSuchMethodError", stub::NotAvailable(kFacility, "Call") + ": " + method);
}

Value GetStatic(const Ref&, const std::string& field, Kind) {
  throw JavaException("java.lang.NoSuchFieldError", stub::NotAvailable(kFacility, "GetStatic") + ": " + field);
}

}  // namespace platform::java::backend
