// A header alone its page does not name.
