// Placeholder translation unit of a subsystem that has no sources yet.
