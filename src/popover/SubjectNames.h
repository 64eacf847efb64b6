#pragma once

#include <QString>

// How a subject is shown. The bank's names stay the ids everywhere else: in records, in the
// prompt and in the automation snapshot.
namespace SubjectNames {

// The subject's name in the user's language ("Biology", "Biologie"); a subject the list does
// not know is shown by its id.
QString displayName(const QString &subject);

// The pill's text: the display name in capitals ("BIOLOGY").
QString pillText(const QString &subject);

}
