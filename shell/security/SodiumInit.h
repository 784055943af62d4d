#pragma once

// Initialises libsodium once per process (thread-safe); throws DbError when it cannot start.
void ensureSodium();
