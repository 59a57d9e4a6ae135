// A live FakeComponent with a recording callback, installed as the component object for
// the length of a test.
#pragma once

#include <gtest/gtest.h>

#include "component/entry_points.h"
#include "support/fakes.h"

class LiveComponentTest : public ::testing::Test {
  protected:
    void SetUp() override {
        EventRecorder::Reset();
        component.SetComponentName("libvorlan.so");
        component.SetCallback(&EventRecorder::Callback);
        pTestComponent = &component;
    }
    void TearDown() override { pTestComponent = nullptr; }

    FakeComponent component;
};
