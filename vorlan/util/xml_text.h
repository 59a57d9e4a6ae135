// Text made fit for XML 1.0 in UTF-8, whatever its bytes. The component applies these rules
// itself rather than trusting the host's serialiser: a host that writes a byte as it stands
// would hand out documents that no strict parser reads.
//
// - FRU 8-bit text is Latin-1 (even when its bytes happen to form UTF-8): FromLatin1.
// - Every other text (names in rack records, state file strings, values from a command) is
//   taken as UTF-8: a valid sequence stays as it is, each byte of an invalid one becomes
//   U+FFFD.
// - A character XML 1.0 cannot carry at all (control characters other than TAB, LF and CR,
//   U+FFFE, U+FFFF) becomes U+FFFD, so that an unreadable character still shows.
#pragma once

#include <string>

#include "vorlan/export.h"

namespace xmltext {

// FRU 8-bit text as UTF-8, for an XML attribute or content. Only where the text enters XML:
// the FRU cache, the decoders and the state file keep the raw bytes. Taken by value: plain
// ASCII, the usual case, is handed back as it came.
VORLAN_EXPORT std::string FromLatin1(std::string bytes);

// Text of any other source under the UTF-8 rule above.
VORLAN_EXPORT std::string FromUtf8(const std::string& text);

// A serialised document under the UTF-8 rule throughout, with TAB, LF and CR inside
// attribute values written as &#9; &#10; &#13; (a parser would turn them into spaces).
// Markup is only followed as far as needed to know where attribute values are (tags,
// comments, CDATA sections, processing instructions); nothing else changes. Every document
// the component hands out passes through it.
VORLAN_EXPORT std::string WellFormedDocument(const std::string& document);

}  // namespace xmltext
