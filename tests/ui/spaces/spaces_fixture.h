#pragma once

#include "../records/records_fixture.h"

namespace toravel::records::test {

// The record fixture, with pictures of the window in each look.
class SpacesScreens : public RecordsTest { };

} // namespace toravel::records::test
