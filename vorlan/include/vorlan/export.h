// Symbol visibility of libvorlan.so: hidden by default, exported explicitly.
#pragma once
#define VORLAN_EXPORT __attribute__((visibility("default")))
