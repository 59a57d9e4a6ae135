// Attribute lists whose blocks, and value buffers, are kept for reuse per thread: contents
// survive every size change, lists may be freed on another thread than the one that built
// them, and what a thread still holds when it ends is given back (LeakSanitizer and
// ThreadSanitizer check the threaded cases).
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "vex/xml_object.h"

namespace {

std::string Value(int i) {
    // Long enough for its buffer to be kept for reuse when the attribute is destroyed.
    return "value " + std::to_string(i) + std::string(70, 'x');
}

XmlObject ElementWith(int attributes) {
    XmlObject element;
    element.SetTag("e");
    for (int i = 0; i < attributes; ++i)
        element.SetAttribute("a" + std::to_string(i), Value(i));
    return element;
}

void ExpectAttributes(const XmlObject& element, int count) {
    ASSERT_EQ(element.GetAttributes().size(), static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        EXPECT_EQ(element.GetAttributes()[i].first, "a" + std::to_string(i));
        EXPECT_EQ(element.GetAttributes()[i].second, Value(i));
    }
}

// Destroyed after the main thread's cache is emptied at exit: its block must still be freed.
XmlObject destroyedAtExit = ElementWith(3);

TEST(XmlAttributeBlocks, ListsKeepTheirContentsAcrossTheSmallBlockLimit) {
    // Growing from a small block into an ordinary one, copies and removal back below the limit.
    for (int count = 0; count <= 9; ++count) {
        SCOPED_TRACE(count);
        XmlObject element = ElementWith(count);
        ExpectAttributes(element, count);
        XmlObject copy = element;
        ExpectAttributes(copy, count);
        if (count > 0) {
            copy.RemoveAttribute("a" + std::to_string(count - 1));
            ExpectAttributes(copy, count - 1);
        }
        ExpectAttributes(element, count);
        ExpectAttributes(destroyedAtExit, 3);
    }
}

TEST(XmlAttributeBlocks, TreesLargerThanTheCacheAreBuiltAndFreedRepeatedly) {
    for (int round = 0; round < 3; ++round) {
        XmlObject tree;
        tree.SetTag("t");
        for (int i = 0; i < 1000; ++i)
            tree.AddObject(ElementWith(1 + i % 4));
        ASSERT_EQ(tree.GetObjectCount(), 1000u);
        for (int i = 0; i < 1000; i += 97)
            ExpectAttributes(tree.GetObjects()[i], 1 + i % 4);
    }
}

TEST(XmlAttributeBlocks, SpareStringsAreEmptyWithTheRoomAskedFor) {
    XmlObject tree;
    tree.SetTag("t");
    for (int i = 0; i < 10; ++i)
        tree.AddObject(ElementWith(3));
    tree.ClearObjects();  // their value buffers become spares
    for (size_t length : {size_t{0}, size_t{50}, size_t{70}, size_t{1000}}) {
        SCOPED_TRACE(length);
        std::string spare = XmlObject::SpareString(length);
        EXPECT_TRUE(spare.empty());
        EXPECT_GE(spare.capacity(), length);
        spare.assign(length, 'y');
        EXPECT_EQ(spare, std::string(length, 'y'));
    }
}

TEST(XmlAttributeBlocks, ListsBuiltOnOneThreadAreFreedOnAnother) {
    constexpr int kThreads = 4;
    std::vector<XmlObject> built(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&built, t] {
            // Each thread ends holding cached blocks and spare buffers of the elements it
            // freed itself, having used some spares.
            for (int i = 0; i < 50; ++i) {
                XmlObject(ElementWith(4)).GetXmlString();
                std::string spare = XmlObject::SpareString(64);
                spare.assign(64, 's');
            }
            XmlObject tree;
            tree.SetTag("t");
            for (int i = 0; i < 20; ++i)
                tree.AddObject(ElementWith(2));
            built[t] = std::move(tree);
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    for (const XmlObject& tree : built) {
        ASSERT_EQ(tree.GetObjectCount(), 20u);
        ExpectAttributes(tree.GetObjects()[19], 2);
    }
    built.clear();  // freed into this thread's cache
}

}  // namespace
