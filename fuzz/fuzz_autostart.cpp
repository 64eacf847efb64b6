// The autostart entry: the reader never trips over a file on disk, and every entry the app
// writes reads back to the executable it names.

#include "FuzzSupport.h"
#include "engine/login/XdgAutostartService.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView bytes = fuzzBytes(data, size);
    const QByteArray text(bytes.data(), bytes.size());

    if (const auto entry = XdgAutostartService::parseEntry(text)) {
        FUZZ_CHECK(entry->value(QStringLiteral("Type")) == QLatin1String("Application"));
        FUZZ_CHECK(!entry->value(QStringLiteral("Exec")).isEmpty());
        if (const auto executable = XdgAutostartService::unquoteExecArgument(entry->value(QStringLiteral("Exec"))))
            FUZZ_CHECK(XdgAutostartService::unquoteExecArgument(XdgAutostartService::quoteExecArgument(*executable))
                       == executable);
    }

    // The same bytes as an executable path: quoting must round-trip, and the written entry
    // must read back to it (register refuses line breaks, so they are left out here).
    const QString path = QString::fromUtf8(text);
    const QString quoted = XdgAutostartService::quoteExecArgument(path);
    FUZZ_CHECK(XdgAutostartService::unquoteExecArgument(quoted) == path);
    if (!path.contains(QLatin1Char('\n')) && !path.contains(QLatin1Char('\r'))) {
        const XdgAutostartService service(QStringLiteral("/nonexistent"), path);
        const auto written = XdgAutostartService::parseEntry(service.entryText());
        FUZZ_CHECK(written.has_value());
        FUZZ_CHECK(XdgAutostartService::unquoteExecArgument(written->value(QStringLiteral("Exec"))) == path);
    }
    return 0;
}
