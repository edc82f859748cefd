/*
 * Loads the FluidSynth library at run time and looks up each function of the header's list in it.
 * The result is all or nothing: a caller gets an object with every pointer set, or null and the
 * reason in error.
 */
#include "platform/media/fluidsynthlibrary.h"

namespace orvista {

std::unique_ptr<FluidSynthLibrary> FluidSynthLibrary::load(QString& error) {
    // The build names the exact library it was compiled against (libfluidsynth.so.3).
    return load(QStringLiteral(ORVISTA_FLUIDSYNTH_LIBRARY), error);
}

std::unique_ptr<FluidSynthLibrary> FluidSynthLibrary::load(const QString& fileName,
                                                           QString& error) {
    // The constructor is private, so std::make_unique could not call it.
    std::unique_ptr<FluidSynthLibrary> fs(new FluidSynthLibrary);
    fs->library_.setFileName(fileName);
    if (!fs->library_.load()) {
        error = QStringLiteral("Не удаётся загрузить библиотеку FluidSynth:\n%1")
                    .arg(fs->library_.errorString());
        return {};
    }
// Defined here because it uses the local fs and error and returns from load. decltype only reads
// the type from fluidsynth.h, so the program itself needs no link to the function.
#define ORVISTA_FLUIDSYNTH_RESOLVE(name)                                                           \
    fs->name = reinterpret_cast<decltype(&::name)>(fs->library_.resolve(#name));                   \
    if (!fs->name) {                                                                               \
        error =                                                                                    \
            QStringLiteral("В библиотеке FluidSynth нет функции %1.").arg(QLatin1String(#name));   \
        return {};                                                                                 \
    }
    ORVISTA_FLUIDSYNTH_FUNCTIONS(ORVISTA_FLUIDSYNTH_RESOLVE)
#undef ORVISTA_FLUIDSYNTH_RESOLVE
    return fs;
}

} // namespace orvista
