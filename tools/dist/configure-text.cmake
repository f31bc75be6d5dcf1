# cmake -DIN=<template> -DOUT=<file> -DPROJECT_VERSION=<x.y.z> -P configure-text.cmake
# Fills @PROJECT_VERSION@ into a text at build time.
configure_file(${IN} ${OUT} @ONLY)
