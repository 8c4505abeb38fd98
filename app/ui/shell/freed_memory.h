#pragma once

namespace toravel {

// Hands the heap's free pages back to the system once the events waiting are handled. A page
// builds much of what it shows only while it is open; once it is gone, what it took stays free
// in the heap, scattered between what lives on, and the process would keep it resident.
void returnFreedMemorySoon();

} // namespace toravel
