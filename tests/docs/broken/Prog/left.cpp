// A source its page does not name.
