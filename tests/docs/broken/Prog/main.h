// The header of a source the page names.
int entry();
