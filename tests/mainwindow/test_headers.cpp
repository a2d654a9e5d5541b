// The target that owns the window tests' precompiled headers: the headers
// are parsed once here, and every window test reuses them.
