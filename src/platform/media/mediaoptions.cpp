/*
 * Lists the soundfonts to try in order, the environment's choice first; an unset or empty variable
 * leaves just the two system paths.
 */
#include "platform/media/mediaoptions.h"

#include <QtGlobal>

namespace orvista {

QStringList defaultSoundfonts() {
    QStringList fonts;
    const QString chosen = qEnvironmentVariable("ORVISTA_SOUNDFONT");
    if (!chosen.isEmpty())
        fonts << chosen;
    fonts << QStringLiteral("/usr/share/sounds/sf2/TimGM6mb.sf2")
          << QStringLiteral("/usr/share/sounds/sf2/default-GM.sf2");
    return fonts;
}

} // namespace orvista
