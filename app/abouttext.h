#pragma once

#include <QString>

namespace brelo {

// The maker's contact address, a build-time setting.
QString contactAddress();

// Caption of the splash window's line about the course book.
QString bookLine();

// The text of the About message: three paragraphs, each indented by five
// blanks, separated by an empty line (CR LF CR LF), the contact address on a
// line of its own at the end.
QString aboutMessage();

} // namespace brelo
