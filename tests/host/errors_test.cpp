/*
 * Checks the XML and text forms of VexError and VexWarning, and that a FrontendError caught
 * through a base reference still reports itself as an error.
 */
#include <gtest/gtest.h>

#include "vex/errors.h"
#include "vex/xml_object.h"

namespace {

TEST(Errors, XmlFormAndText) {
    VexError error("Bad <thing>", "detail & more");
    error.CrossReference("RackDevice", "DoID");
    EXPECT_EQ(error.GetXml(),
              "<error errorCode=\"Bad &lt;thing&gt;\" key=\"RackDevice.DoID\" "
              "severity=\"error\">detail &amp; more</error>");
    EXPECT_EQ(error.what(), "Bad <thing>: detail & more");

    // An empty detail gives a self-closing element and a text without the colon.
    VexWarning warning("Careful", "");
    EXPECT_EQ(warning.GetXml(), "<warning errorCode=\"Careful\" key=\"\" severity=\"warning\"/>");
    EXPECT_EQ(warning.what(), "Careful");
    EXPECT_FALSE(warning.IsError());
}

TEST(Errors, FrontendErrorIsCaughtAsVexErrorAndKeepsItsKind) {
    try {
        throw FrontendError("Parameter outside acceptable range", "x");
    } catch (const VexWarning& caught) {
        // Caught as a warning type, yet the thrown object still answers as an error.
        EXPECT_TRUE(caught.IsError());
        EXPECT_NE(dynamic_cast<const FrontendError*>(&caught), nullptr);
        EXPECT_EQ(XmlObject(caught.GetXml()).GetTag(), "error");
    }
}

}  // namespace
