// libFuzzer entry for the metafile players: QUORVEL_FUZZ_METAFILE is "wmf"
// or "emf". Each input is measured and played onto a small picture; a
// CodecError is the expected answer to bad input, anything else a finding.
#include "platform/codecs/Metafile.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <cstring>

namespace {

// Texts need the toolkit's fonts, which need an application.
void startToolkit()
{
    static int argc = 1;
    static char name[] = "fuzz_metafile";
    static char* argv[] = { name, nullptr };
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(argc, argv);
}

// Inputs are played onto a picture this small, whatever size they ask for.
constexpr int kPictureSide = 48;

} // namespace

#ifdef FUZZING_BUILD_MODE_UNSAFE_FOR_PRODUCTION
// The font library keeps what it finds while looking for a fallback font for
// a text and never frees it; that is no fault of the players, and LeakSanitizer
// would otherwise end every run that draws a text.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}
#endif

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const codecs::MetafileKind kind = [] {
        startToolkit();
        return std::strcmp(QUORVEL_FUZZ_METAFILE, "wmf") == 0 ? codecs::MetafileKind::Wmf : codecs::MetafileKind::Emf;
    }();
    try {
        const QSize asked = codecs::metafileSize(kind, { data, size });
        if (asked.width() < 1 || asked.height() < 1)
            __builtin_trap();
        QImage picture(kPictureSide, kPictureSide, QImage::Format_BGR888);
        picture.fill(Qt::white);
        QPainter painter(&picture);
        codecs::playMetafile(kind, { data, size }, painter, picture.size());
    } catch (const codecs::CodecError&) {
    }
    return 0;
}
