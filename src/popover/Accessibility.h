#pragma once

// Roles a screen reader sees for the panel's painted widgets where Qt's generic one is wrong:
// the question card is static text, not an unnamed filler. Installed once per process.
namespace Accessibility {
void installRoles();
}
