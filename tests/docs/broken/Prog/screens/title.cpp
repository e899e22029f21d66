// A source in a folder the page names.
