/*
 * Opens FFmpeg's shared libraries with dlopen and fills a table of function pointers with dlsym.
 * LoadFFmpeg runs Load on its first call and keeps the outcome, table or error text, for the rest
 * of the process, so a failure is not tried again. The table is handed out only if no lookup
 * failed.
 */
#include "app/FFmpegLibraries.h"

#include <dlfcn.h>

namespace {

// The libraries' names: the major versions of the headers the program was built with.
#define QUORBIT_SONAME(name, major) "lib" name ".so." AV_STRINGIFY(major)
// In the order of TLibrary, whose values index this array and the handles. A major version of 60
// would make the avcodec entry "libavcodec.so.60".
constexpr const char* LibraryNames[] = {
    QUORBIT_SONAME("avutil", LIBAVUTIL_VERSION_MAJOR),
    QUORBIT_SONAME("swscale", LIBSWSCALE_VERSION_MAJOR),
    QUORBIT_SONAME("avcodec", LIBAVCODEC_VERSION_MAJOR),
    QUORBIT_SONAME("avformat", LIBAVFORMAT_VERSION_MAJOR),
};
#undef QUORBIT_SONAME
enum TLibrary { Avutil, Swscale, Avcodec, Avformat, LibraryCount };

struct TLoaded {
    TFFmpegCalls Calls{};
    QString Error; // empty: every function found
};

TLoaded Load()
{
    TLoaded loaded;
    void* handles[LibraryCount] = {};
    for (int i = 0; i < LibraryCount; ++i) {
        // Kept for the program's life: the encoders' code stays in use until it ends.
        handles[i] = dlopen(LibraryNames[i], RTLD_NOW | RTLD_LOCAL);
        if (!handles[i]) {
            // dlerror forgets its message once read, so it is called once and the result kept; it
            // may be null.
            const char* reason = dlerror();
            loaded.Error =
                QStringLiteral("bibliothèque FFmpeg introuvable : %1 (%2)")
                    .arg(QString::fromLatin1(LibraryNames[i]), QString::fromLocal8Bit(reason ? reason : ""));
            return loaded;
        }
    }
    // Only the first missing function is reported. The cast takes its type from the field, so each
    // pointer gets the signature declared in FFmpeg's header.
    auto find = [&](TLibrary library, const char* name, auto& call) {
        call = reinterpret_cast<std::remove_reference_t<decltype(call)>>(dlsym(handles[library], name));
        if (!call && loaded.Error.isEmpty())
            loaded.Error = QStringLiteral("fonction %1 absente de la bibliothèque FFmpeg %2")
                               .arg(QString::fromLatin1(name), QString::fromLatin1(LibraryNames[library]));
    };
// One word names both the symbol and the field, so they cannot differ. A field added to
// TFFmpegCalls needs a line below, or its pointer stays null with no error.
#define X(library, name) find(library, #name, loaded.Calls.name);
    X(Avutil, av_d2q)
    X(Avutil, av_frame_alloc)
    X(Avutil, av_frame_free)
    X(Avutil, av_frame_get_buffer)
    X(Avutil, av_frame_make_writable)
    X(Avformat, av_guess_format)
    X(Avformat, av_interleaved_write_frame)
    X(Avutil, av_log_set_level)
    X(Avutil, av_opt_set)
    X(Avcodec, av_packet_alloc)
    X(Avcodec, av_packet_free)
    X(Avcodec, av_packet_rescale_ts)
    X(Avutil, av_strerror)
    X(Avformat, av_write_trailer)
    X(Avcodec, avcodec_alloc_context3)
    X(Avcodec, avcodec_find_encoder)
    X(Avcodec, avcodec_find_encoder_by_name)
    X(Avcodec, avcodec_free_context)
    X(Avcodec, avcodec_open2)
    X(Avcodec, avcodec_parameters_from_context)
    X(Avcodec, avcodec_receive_packet)
    X(Avcodec, avcodec_send_frame)
    X(Avformat, avformat_alloc_output_context2)
    X(Avformat, avformat_free_context)
    X(Avformat, avformat_new_stream)
    X(Avformat, avformat_write_header)
    X(Avformat, avio_closep)
    X(Avformat, avio_open)
    X(Swscale, sws_freeContext)
    X(Swscale, sws_getContext)
    X(Swscale, sws_scale)
#undef X
    return loaded;
}

} // namespace

const TFFmpegCalls* LoadFFmpeg(QString* error)
{
    // The language runs this initialization once, even when several threads arrive together; the
    // others wait for it.
    static const TLoaded loaded = Load();
    if (!loaded.Error.isEmpty()) {
        if (error)
            *error = loaded.Error;
        return nullptr;
    }
    // Points into the static object: valid until the program ends, and not the caller's to free.
    return &loaded.Calls;
}
