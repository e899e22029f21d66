// The entry of the source-list fixture, named on its page.
