// Creates no tests until the rack tests exist; the rack tests replace this file.
#include "rack/rack_tests_factory.h"

void CreateRackTests(RackDevice* /*device*/, XmlObject& /*element*/) {}
