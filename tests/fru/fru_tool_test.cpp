// VorlanParseFruImage through the loaded library (the plain C caller is
// tests/component/c_interface_check.c).
#include <gtest/gtest.h>

#include "fru/fru_image_builder.h"
#include "support/component_api.h"
#include "vex/vex.h"
#include "vorlan/fru_tool.h"

namespace {

TEST(FruTool, CardImageText) {
    const ComponentApi& api = LoadedComponent();
    ASSERT_TRUE(api.VorlanParseFruImage && api.VorlanFreeFruText);
    const frutest::Bytes image = frutest::CardImage();
    // The final argument 1 asks for the raw dump, which is the third child checked below.
    char* text =
        api.VorlanParseFruImage(image.data(), static_cast<unsigned>(image.size()), "card", 1);
    ASSERT_NE(text, nullptr);
    const XmlObject element(text);
    // The text must be given back through the library's own function, and is no longer needed once
    // the element has been built from it.
    api.VorlanFreeFruText(text);
    EXPECT_EQ(element.GetTag(), "fruImage");
    ASSERT_EQ(element.GetObjectCount(), 3u);
    EXPECT_EQ(element.GetObjects()[0].GetAttributeValue(xmldef::value), "Dual Port 10G Mezz");
    // One dump row for 16 bytes, rounded up.
    EXPECT_EQ(element.GetObjects()[2].GetObjectCount(), (image.size() + 15) / 16);
}

}  // namespace
