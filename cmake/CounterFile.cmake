# The never-run usage counter file beside the built program.
