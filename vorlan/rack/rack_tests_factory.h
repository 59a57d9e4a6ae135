// The hook through which the rack device creates its rack tests: each test is made with
// the device, added to it, and its description added to the device element.
#pragma once

class RackDevice;
class XmlObject;

void CreateRackTests(RackDevice* device, XmlObject& element);
