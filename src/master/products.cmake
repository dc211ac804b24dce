# products, dish menu, nutrition query
