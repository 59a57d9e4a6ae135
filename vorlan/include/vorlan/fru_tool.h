/* FRU image decoding for tools: the component's FRU parser behind a plain C call.
 *
 * Ownership: VorlanParseFruImage returns a heap text that belongs to the caller, who gives
 * it back with VorlanFreeFruText (and with nothing else). The image and name stay the
 * caller's and are not kept past the call.
 *
 * Result: the XML text of one element <fruImage name="NAME"> holding the parser's
 * elements: the card's device element, the structure of its decoded fields and, when
 * withDump is not 0, the hex dump of the raw bytes. A bad image is not an error: the
 * element then holds the parser's failure element ("EEPROM read failure" or
 * "FRU Header is invalid").
 *
 * NULL: image may be NULL only with length 0 (reported as an EEPROM read failure);
 * a NULL name is treated as "". NULL is returned only when the text cannot be built
 * (out of memory). VorlanFreeFruText(NULL) does nothing.
 *
 * Threads: each call uses its own parser; calls may overlap.
 */
#ifndef VORLAN_FRU_TOOL_H
#define VORLAN_FRU_TOOL_H

#include "vorlan/export.h"

#ifdef __cplusplus
extern "C" {
#endif

VORLAN_EXPORT char* VorlanParseFruImage(const unsigned char* image, unsigned int length,
                                        const char* name, int withDump);
VORLAN_EXPORT void VorlanFreeFruText(char* text);

#ifdef __cplusplus
}
#endif

#endif /* VORLAN_FRU_TOOL_H */
