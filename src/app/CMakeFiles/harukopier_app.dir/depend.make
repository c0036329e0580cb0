# Empty dependencies file for harukopier_app.
# This may be replaced when dependencies are built.
