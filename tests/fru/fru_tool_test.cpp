// VorlanParseFruImage through the loaded library, from C and from C++.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include "fru/fru_image_builder.h"
#include "vex/vex.h"
#include "vorlan/fru_tool.h"

extern "C" const char* FruToolCCheck(const char* libraryPath);

namespace {

constexpr char kLibrary[] = VORLAN_BUILD_DIR "/lib/libvorlan.so";

TEST(FruTool, PlainCCaller) {
    const char* problem = FruToolCCheck(kLibrary);
    EXPECT_EQ(problem, nullptr) << problem;
}

TEST(FruTool, CardImageText) {
    void* library = dlopen(kLibrary, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();
    auto parse =
        reinterpret_cast<decltype(&VorlanParseFruImage)>(dlsym(library, "VorlanParseFruImage"));
    auto release =
        reinterpret_cast<decltype(&VorlanFreeFruText)>(dlsym(library, "VorlanFreeFruText"));
    ASSERT_TRUE(parse && release);
    const frutest::Bytes image = frutest::CardImage();
    char* text = parse(image.data(), static_cast<unsigned>(image.size()), "card", 1);
    ASSERT_NE(text, nullptr);
    const XmlObject element(text);
    release(text);
    EXPECT_EQ(element.GetTag(), "fruImage");
    ASSERT_EQ(element.GetObjectCount(), 3u);
    EXPECT_EQ(element.GetObjects()[0].GetAttributeValue(xmldef::value), "Dual Port 10G Mezz");
    EXPECT_EQ(element.GetObjects()[2].GetObjectCount(), (image.size() + 15) / 16);
    dlclose(library);
}

}  // namespace
